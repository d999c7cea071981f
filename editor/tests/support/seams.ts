import { createServer } from 'node:net';
import type { AddressInfo } from 'node:net';
import type { OrvantaBridge } from '../../src/client/bridge';
import { SERVICE_ORIGIN, type FetchFunction } from '../../src/client/gate';
import type { KeyValueStorage } from '../../src/client/offlineStore';

/** In-memory key-value storage with the page's local storage behaviour; `full` makes writes throw. */
export class MemoryStorage implements KeyValueStorage {
  readonly values = new Map<string, string>();
  full = false;
  writes = 0;

  getItem(key: string): string | null {
    return this.values.get(key) ?? null;
  }

  setItem(key: string, value: string): void {
    if (this.full) throw new Error("Failed to execute 'setItem' on 'Storage': the quota has been exceeded.");
    this.writes += 1;
    this.values.set(key, value);
  }
}

/** A loopback port on which nothing listens: bound once by us, then released. */
export async function closedPort(): Promise<number> {
  const server = createServer();
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done));
  const { port } = server.address() as AddressInfo;
  await new Promise<void>((done) => server.close(() => done()));
  return port;
}

/** The real fetch, sent to another loopback port instead of the service's fixed one. */
export function fetchToPort(port: number): FetchFunction {
  return (input, init) => fetch(input.replace(SERVICE_ORIGIN, `http://127.0.0.1:${port}`), init);
}

/** Records every fetch the client makes, passing it on to the real one. */
export function recordingFetch(inner: FetchFunction = (input, init) => fetch(input, init)) {
  const calls: { url: string; init: RequestInit | undefined }[] = [];
  const recorded: FetchFunction = (input, init) => {
    calls.push({ url: input, init });
    return inner(input, init);
  };
  return { fetch: recorded, calls };
}

/** Stands in for the Shell's bridge; `check_daemon` answers as the test says. */
export function standInBridge(checkDaemon: () => Promise<unknown>) {
  const commands: string[] = [];
  const bridge = {
    invoke: (command: string) => {
      commands.push(command);
      return command === 'check_daemon' ? checkDaemon() : Promise.reject(`unknown command ${command}`);
    },
    listen: () => Promise.resolve(() => undefined),
  } as unknown as OrvantaBridge;
  return { bridge, commands };
}
