import { useEffect, useState } from 'react';

interface NumberFieldProps {
  label: string;
  value: number;
  onValue(value: number): void;
  min?: number;
  max?: number;
  step?: number;
}

/**
 * A number field that keeps what is being typed: an emptied or half-typed field is not stored, and
 * the stored value shows again as soon as it changes elsewhere.
 */
export function NumberField({ label, value, onValue, min, max, step = 1 }: NumberFieldProps) {
  const [text, setText] = useState(String(value));
  useEffect(() => {
    setText((shown) => (shown.trim() !== '' && Number(shown) === value ? shown : String(value)));
  }, [value]);
  return (
    <input
      type="number"
      aria-label={label}
      value={text}
      min={min}
      max={max}
      step={step}
      onChange={(event) => {
        const typed = event.target.value;
        setText(typed);
        const number = Number(typed);
        if (typed.trim() !== '' && Number.isFinite(number)) onValue(number);
      }}
    />
  );
}
