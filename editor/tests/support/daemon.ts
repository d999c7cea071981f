import { spawn, type ChildProcess } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const editorRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..');

/** The folder holding the built orvanta-daemon: $ORVANTA_BIN_DIR, else the default build's. */
export function daemonBinDir(): string {
  return process.env.ORVANTA_BIN_DIR ?? resolve(editorRoot, '..', 'build', 'default', 'bin');
}

export interface RunningDaemon {
  port: number;
  dataDir: string;
  /** Everything the service wrote, for failure messages. */
  output(): string;
  stop(): Promise<void>;
  /** Stops the service with "shutdown" and starts it again on the same port and data; the new one answers. */
  restart(): Promise<RunningDaemon>;
}

/**
 * How long a test waits for the shared port. Other engineers' whole suites run the service on it
 * for minutes at a stretch, so a minute was not enough.
 */
export const PORT_WAIT_MS = 240_000;

/**
 * The fixed port is shared with every other test of the project that runs the service; wait while
 * one of them holds it rather than failing at once.
 */
export async function waitUntilPortIsFree(port: number, limitMs = PORT_WAIT_MS): Promise<void> {
  const deadline = Date.now() + limitMs;
  for (;;) {
    const free = await new Promise<boolean>((answer) => {
      const probe = createServer();
      probe.once('error', () => answer(false));
      probe.listen(port, '127.0.0.1', () => probe.close(() => answer(true)));
    });
    if (free) return;
    if (Date.now() > deadline) throw new Error(`Port ${port} stayed in use for ${limitMs / 1000} s`);
    await new Promise((resume) => setTimeout(resume, 250));
  }
}

/**
 * Starts the real service with its own temporary presets folder and settings file and waits for its
 * readiness line. The Editor's address is fixed at 127.0.0.1:8090, so that is the default port.
 */
export async function startDaemon(options: { port?: number; env?: Record<string, string> } = {}): Promise<RunningDaemon> {
  const port = options.port ?? 8090;
  const executable = join(daemonBinDir(), 'orvanta-daemon');
  if (!existsSync(executable)) {
    throw new Error(`${executable} does not exist: build orvanta-daemon first or set ORVANTA_BIN_DIR`);
  }
  // Another test run may take the port between our probe and the service's own bind: the service
  // then ends at once, and we wait for the port again rather than failing.
  const deadline = Date.now() + PORT_WAIT_MS;
  for (;;) {
    await waitUntilPortIsFree(port);
    try {
      return await launchDaemon(executable, port, options.env);
    } catch (error) {
      if (!(error instanceof PortTaken) || Date.now() > deadline) throw error;
    }
  }
}

/** The service ended before it was ready because someone else held its port by then. */
class PortTaken extends Error {}

async function launchDaemon(
  executable: string,
  port: number,
  env: Record<string, string> | undefined,
  dataDir = mkdtempSync(join(tmpdir(), 'orvanta-editor-daemon-')),
): Promise<RunningDaemon> {
  const child: ChildProcess = spawn(executable, [], {
    env: {
      ...process.env,
      ORVANTA_DATA_DIR: join(dataDir, 'presets'),
      ORVANTA_SETTINGS_PATH: join(dataDir, 'settings.json'),
      ORVANTA_PORT: String(port),
      ORVANTA_EXIT_ON_STDIN_CLOSE: '1',
      ORVANTA_HOST: '',
      // Should a test turn Companion LAN access on, it opens no port to the network.
      ORVANTA_COMPANION_LAN_BIND: '127.0.0.1',
      ...env,
    },
    stdio: ['pipe', 'pipe', 'pipe'],
  });
  let output = '';
  const exited = new Promise<void>((done) => child.once('exit', () => done()));
  const readiness = new Promise<void>((ready, failed) => {
    const timer = setTimeout(() => failed(new Error(`orvanta-daemon was not ready within 30 s:\n${output}`)), 30_000);
    child.stdout!.on('data', (chunk: Buffer) => {
      output += chunk.toString();
      if (output.includes('ORVANTA_DAEMON_READY')) {
        clearTimeout(timer);
        ready();
      }
    });
    child.stderr!.on('data', (chunk: Buffer) => (output += chunk.toString()));
    // 'close' rather than 'exit': by then everything the service wrote has been read.
    child.once('close', (code, signal) => {
      clearTimeout(timer);
      failed(new Error(`orvanta-daemon ended before it was ready (${code ?? signal}):\n${output}`));
    });
  });
  try {
    await readiness;
  } catch (error) {
    child.kill('SIGKILL');
    rmSync(dataDir, { recursive: true, force: true });
    if (output.includes('already in use')) throw new PortTaken(error instanceof Error ? error.message : String(error));
    throw error;
  }
  const end = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.stdin!.end('shutdown\n');
      const killer = setTimeout(() => child.kill('SIGKILL'), 5000);
      await exited;
      clearTimeout(killer);
    }
  };
  return {
    port,
    dataDir,
    output: () => output,
    async stop() {
      await end();
      rmSync(dataDir, { recursive: true, force: true });
    },
    async restart() {
      await end();
      await waitUntilPortIsFree(port);
      return launchDaemon(executable, port, env, dataDir);
    },
  };
}
