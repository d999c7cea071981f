import { useState } from 'react';

export interface AcceptedRange {
  min: number;
  max: number;
}

interface NumberFieldProps {
  label: string;
  value: number;
  /** Stores a taken value; a field that shows `format`ted values may hand back the value as stored. */
  onValue(value: number): number | void;
  min?: number;
  max?: number;
  step?: number;
  /** Typed values outside this range are not stored; without it every finite value is. */
  accept?: AcceptedRange;
  /** How the stored value is shown; plain digits without it. */
  format?(value: number): string;
}

export function acceptsTyped(text: string, accept: AcceptedRange | undefined): number | null {
  if (text.trim() === '') return null;
  const number = Number(text);
  if (!Number.isFinite(number)) return null;
  if (accept && (number < accept.min || number > accept.max)) return null;
  return number;
}

/** The values a field stores, for its tooltip while it holds one it cannot store: "70 to 1000". */
export function rangeText(range: { min?: number; max?: number }): string | undefined {
  const min = range.min !== undefined && Number.isFinite(range.min) ? range.min : undefined;
  const max = range.max !== undefined && Number.isFinite(range.max) ? range.max : undefined;
  if (min !== undefined && max !== undefined) return `${min} to ${max}`;
  if (min !== undefined) return `${min} or more`;
  if (max !== undefined) return `${max} or less`;
  return undefined;
}

/**
 * A number field that keeps what is being typed: an emptied, half-typed or refused value is not
 * stored, the stored value shows again as soon as it changes elsewhere, and leaving the field
 * shows the stored value in place of anything that was not taken. A typed value stored as another
 * (a start that stops at its end) is written back at once. While it holds text it cannot store it is
 * marked invalid, with the values it takes in its tooltip.
 */
export function NumberField({ label, value, onValue, min, max, step = 1, accept, format = String }: NumberFieldProps) {
  const [text, setText] = useState(format(value));
  const showsStored = (shown: string, stored: number) => shown.trim() !== '' && Number(shown) === Number(format(stored));
  // Only a change of the stored value replaces what is shown, in the same render that brings it.
  const [shownFor, setShownFor] = useState(value);
  if (!Object.is(shownFor, value)) {
    setShownFor(value);
    if (!showsStored(text, value)) setText(format(value));
  }
  const refused = acceptsTyped(text, accept) === null;
  return (
    <input
      type="number"
      aria-label={label}
      aria-invalid={refused || undefined}
      title={refused ? rangeText(accept ?? { min, max }) : undefined}
      value={text}
      min={min}
      max={max}
      step={step}
      onChange={(event) => {
        const typed = event.target.value;
        setText(typed);
        const number = acceptsTyped(typed, accept);
        if (number === null) return;
        const stored = onValue(number);
        if (typeof stored === 'number' && !showsStored(typed, stored)) setText(format(stored));
      }}
      onBlur={() => setText(format(value))}
    />
  );
}
