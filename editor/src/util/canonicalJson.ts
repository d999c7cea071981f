// The locale-aware comparison behind `showsEqual`. Any fixed locale serves, as both documents go
// through the same one; it is pinned to "en-US" so the result never depends on the user's language
// settings.
export const COMPARISON_LOCALE = 'en-US';

// Made at the first comparison rather than when the page loads: the first Intl object the page
// builds sets up the locale data, which costs a load several milliseconds.
let collator: Intl.Collator | null = null;

export function compareText(a: string, b: string): number {
  collator ??= new Intl.Collator(COMPARISON_LOCALE);
  return collator.compare(a, b);
}

/** Orders by UTF-16 code units: a stable order that needs no locale data. */
export function compareCodeUnits(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

function isContainer(value: unknown): value is Record<string, unknown> | unknown[] {
  return value !== null && typeof value === 'object';
}

function primitiveJson(value: unknown): string {
  return JSON.stringify(value) ?? 'null';
}

// The written pieces are joined into a chunk this often: a large show makes millions of small
// pieces, and holding them all until the end costs the garbage collector more than the writing.
const PIECES_PER_CHUNK = 4096;

/**
 * Compact JSON whose object members are sorted by name at every depth, by `compareNames`; arrays keep
 * their order. Comparing two values for sameness needs only a stable order, which the default gives.
 * The open objects and lists are kept on stacks of their own rather than on the call stack, so a
 * document nested however deeply (a show file can hold anything) is written instead of overflowing.
 */
export function canonicalJson(value: unknown, compareNames: (a: string, b: string) => number = compareCodeUnits): string {
  if (!isContainer(value)) return primitiveJson(value);
  const byName = (a: [string, unknown], b: [string, unknown]) => compareNames(a[0], b[0]);
  const chunks: string[] = [];
  let pieces: string[] = [];
  const write = (piece: string) => {
    pieces.push(piece);
    if (pieces.length === PIECES_PER_CHUNK) {
      chunks.push(pieces.join(''));
      pieces = [];
    }
  };

  // One entry per open level: a list's elements, or an object's defined members sorted by name,
  // and the index of the next one to write.
  const lists: unknown[][] = [];
  const objects: boolean[] = [];
  const nexts: number[] = [];
  const enter = (container: Record<string, unknown> | unknown[]) => {
    const isObject = !Array.isArray(container);
    write(isObject ? '{' : '[');
    lists.push(
      isObject
        ? Object.entries(container)
            .filter((member) => member[1] !== undefined)
            .sort(byName)
        : container,
    );
    objects.push(isObject);
    nexts.push(0);
  };

  enter(value);
  while (lists.length > 0) {
    const top = lists.length - 1;
    const list = lists[top]!;
    const isObject = objects[top]!;
    const index = nexts[top]!;
    if (index === list.length) {
      write(isObject ? '}' : ']');
      lists.pop();
      objects.pop();
      nexts.pop();
      continue;
    }
    nexts[top] = index + 1;
    if (index > 0) write(',');
    let member = list[index];
    if (isObject) {
      const [name, held] = member as [string, unknown];
      write(`${JSON.stringify(name)}:`);
      member = held;
    } else if (member === undefined) {
      member = null;
    }
    if (isContainer(member)) enter(member);
    else write(primitiveJson(member));
  }
  chunks.push(pieces.join(''));
  return chunks.join('');
}
