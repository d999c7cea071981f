// How the Editor reads the update feed's answer and decides whether its version is newer than the
// running one. The walk goes over the feed's pieces only, so "1.0" is never newer than "1.0.5", and
// a piece that is not a number ("x", "v2") decides nothing.

/** A piece of a version as a number, or null when it is not one (empty, a sign, a letter). */
function pieceNumber(piece: string): number | null {
  return /^\d+$/.test(piece) ? Number(piece) : null;
}

export function isNewerVersion(feedVersion: string, runningVersion: string): boolean {
  const feed = feedVersion.split('.');
  const running = runningVersion.split('.');
  for (const [index, piece] of feed.entries()) {
    const feedPiece = pieceNumber(piece);
    const runningPiece = index < running.length ? pieceNumber(running[index]!) : 0;
    if (feedPiece === null || runningPiece === null) continue;
    const difference = feedPiece - runningPiece;
    if (difference !== 0) return difference > 0;
  }
  return false;
}

export interface FeedAnswer {
  status: number;
  body: string;
}

/**
 * The version text of a feed answer, or null for anything that is not a usable feed: an error or
 * redirect status, a body that is not a JSON object, a `version` that is missing, empty or not text.
 */
export function feedVersionOf(answer: unknown): string | null {
  if (typeof answer !== 'object' || answer === null) return null;
  const { status, body } = answer as Partial<FeedAnswer>;
  if (typeof status !== 'number' || status < 200 || status > 299 || typeof body !== 'string') return null;
  let feed: unknown;
  try {
    feed = JSON.parse(body);
  } catch {
    return null;
  }
  if (typeof feed !== 'object' || feed === null || Array.isArray(feed)) return null;
  const version = (feed as { version?: unknown }).version;
  return typeof version === 'string' && version !== '' ? version : null;
}
