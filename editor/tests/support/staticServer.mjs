// Serves a built page folder on a free loopback port, the way any plain web server would, for the
// Editor's browser tests and benchmarks.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

export const CONTENT_TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.json': 'application/json',
};

// A page that is cross-origin isolated reads a clock of a few microseconds; any other page's clock is
// rounded to a tenth of a millisecond, as coarse as a whole pointer move's work.
export const ISOLATION_HEADERS = {
  'cross-origin-opener-policy': 'same-origin',
  'cross-origin-embedder-policy': 'require-corp',
};

/** The file under `base` (ending in a separator) that `pathname` names, or null outside it. */
function fileFor(base, pathname) {
  const file = normalize(join(base, pathname.endsWith('/') ? `${pathname}index.html` : pathname));
  return file.startsWith(base) ? file : null;
}

/** Serves the files under `root`; `isolated` serves them cross-origin isolated. */
export async function serveFolder(root, { isolated = false } = {}) {
  const base = normalize(root + sep);
  const extra = isolated ? ISOLATION_HEADERS : {};
  const server = createServer((request, response) => {
    let pathname;
    try {
      pathname = decodeURIComponent(new URL(request.url ?? '/', 'http://localhost').pathname);
    } catch {
      response.writeHead(400).end();
      return;
    }
    const file = fileFor(base, pathname);
    if (file === null) {
      response.writeHead(403).end();
      return;
    }
    readFile(file).then(
      (body) => response.writeHead(200, { 'content-type': CONTENT_TYPES[extname(file)] ?? 'application/octet-stream', ...extra }).end(body),
      () => response.writeHead(404).end(),
    );
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}/`,
    close: () => new Promise((resolve) => server.close(() => resolve())),
  };
}
