import { useEffect, useState } from 'react';

export interface AcceptedRange {
  min: number;
  max: number;
}

interface NumberFieldProps {
  label: string;
  value: number;
  onValue(value: number): void;
  min?: number;
  max?: number;
  step?: number;
  /** Typed values outside this range are not stored; without it every finite value is. */
  accept?: AcceptedRange;
}

export function acceptsTyped(text: string, accept: AcceptedRange | undefined): number | null {
  if (text.trim() === '') return null;
  const number = Number(text);
  if (!Number.isFinite(number)) return null;
  if (accept && (number < accept.min || number > accept.max)) return null;
  return number;
}

/**
 * A number field that keeps what is being typed: an emptied, half-typed or refused value is not
 * stored, the stored value shows again as soon as it changes elsewhere, and leaving the field
 * shows the stored value in place of anything that was not taken.
 */
export function NumberField({ label, value, onValue, min, max, step = 1, accept }: NumberFieldProps) {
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
        const number = acceptsTyped(typed, accept);
        if (number !== null) onValue(number);
      }}
      onBlur={() => setText((shown) => (acceptsTyped(shown, accept) === value ? shown : String(value)))}
    />
  );
}
