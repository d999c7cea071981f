// The comparison behind `showsEqual`. Any fixed locale serves, as both documents go through the same
// one; it is pinned to "en-US" so the result never depends on the user's language settings.
export const COMPARISON_LOCALE = 'en-US';

// Made at the first comparison rather than when the page loads: the first Intl object the page
// builds sets up the locale data, which would hold up the page's first frame by several milliseconds.
let collator: Intl.Collator | null = null;

export function compareText(a: string, b: string): number {
  collator ??= new Intl.Collator(COMPARISON_LOCALE);
  return collator.compare(a, b);
}

/** Compact JSON whose object members are sorted by name at every depth; arrays keep their order. */
export function canonicalJson(value: unknown): string {
  if (Array.isArray(value)) return `[${value.map((item) => canonicalJson(item === undefined ? null : item)).join(',')}]`;
  if (value !== null && typeof value === 'object') {
    const members = Object.entries(value as Record<string, unknown>)
      .filter(([, member]) => member !== undefined)
      .sort(([a], [b]) => compareText(a, b))
      .map(([name, member]) => `${JSON.stringify(name)}:${canonicalJson(member)}`);
    return `{${members.join(',')}}`;
  }
  return JSON.stringify(value) ?? 'null';
}
