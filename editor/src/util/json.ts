import { fail, messageOf, ok, type Result } from './result';

export type JsonObject = Record<string, unknown>;

/** A JSON object: neither null nor a list. */
export function isJsonObject(value: unknown): value is JsonObject {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

/** Text that is not JSON fails with the parser's own message. */
export function parseJson(text: string): Result<unknown> {
  try {
    return ok(JSON.parse(text));
  } catch (error) {
    return fail(messageOf(error));
  }
}

/**
 * The deepest nesting a file the user hands the Editor may have, the outermost object or list
 * counting as one. The service refuses a request body nested deeper, and a show's or a preset's
 * request nests exactly as its file does, so a deeper file could never be opened or imported; it is
 * refused when read, before the Editor's own recursive work (copies, requests) could overflow the stack.
 */
export const MAX_FILE_DEPTH = 64;
export const TOO_DEEP = `The selected file nests deeper than ${MAX_FILE_DEPTH} levels`;

/** Whether objects and lists inside `value` nest deeper than `limit`; walked without recursion. */
export function nestsDeeperThan(value: unknown, limit: number): boolean {
  const pending: unknown[] = [value];
  const depths: number[] = [1];
  while (pending.length > 0) {
    const item = pending.pop();
    const depth = depths.pop()!;
    if (item === null || typeof item !== 'object') continue;
    if (depth > limit) return true;
    for (const member of Array.isArray(item) ? item : Object.values(item)) {
      if (member !== null && typeof member === 'object') {
        pending.push(member);
        depths.push(depth + 1);
      }
    }
  }
  return false;
}

/**
 * A file's JSON that must be an object; any other JSON value fails with `notAnObject`, and one
 * nested deeper than `MAX_FILE_DEPTH` with `TOO_DEEP`.
 */
export function parseJsonObject(text: string, notAnObject: string): Result<JsonObject> {
  const parsed = parseJson(text);
  if (!parsed.ok) return parsed;
  if (!isJsonObject(parsed.value)) return fail(notAnObject);
  return nestsDeeperThan(parsed.value, MAX_FILE_DEPTH) ? fail(TOO_DEEP) : ok(parsed.value);
}
