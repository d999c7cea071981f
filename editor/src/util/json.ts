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

/** JSON that must be an object; any other JSON value fails with `notAnObject`. */
export function parseJsonObject(text: string, notAnObject: string): Result<JsonObject> {
  const parsed = parseJson(text);
  if (!parsed.ok) return parsed;
  return isJsonObject(parsed.value) ? ok(parsed.value) : fail(notAnObject);
}
