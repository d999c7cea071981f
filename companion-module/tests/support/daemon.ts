// The built orvanta-daemon, started for a test on a port of its own with a temporary data folder, and
// stopped again; the module's tests need nothing else of the project beside the service.
import { spawn } from 'node:child_process'
import { existsSync, mkdtempSync, rmSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'

const moduleRoot = resolve(dirname(fileURLToPath(import.meta.url)), '..', '..')
const READY_LINE = 'ORVANTA_DAEMON_READY'
const READY_WAIT_MS = 30_000

/** The folder holding the built service: $ORVANTA_BIN_DIR, else the project's default build. */
export function daemonBinDir(): string {
	return process.env.ORVANTA_BIN_DIR ?? resolve(moduleRoot, '..', 'build', 'default', 'bin')
}

export interface RunningDaemon {
	port: number
	/** Everything the service wrote, for failure messages. */
	output(): string
	stop(): Promise<void>
}

export async function startDaemon(options: { port: number; env?: Record<string, string> }): Promise<RunningDaemon> {
	const executable = join(daemonBinDir(), 'orvanta-daemon')
	if (!existsSync(executable))
		throw new Error(`${executable} does not exist: build orvanta-daemon first or set ORVANTA_BIN_DIR`)
	const dataDir = mkdtempSync(join(tmpdir(), 'orvanta-module-daemon-'))
	const child = spawn(executable, [], {
		env: {
			...process.env,
			ORVANTA_DATA_DIR: join(dataDir, 'presets'),
			ORVANTA_SETTINGS_PATH: join(dataDir, 'settings.json'),
			ORVANTA_PORT: String(options.port),
			ORVANTA_EXIT_ON_STDIN_CLOSE: '1',
			ORVANTA_HOST: '',
			ORVANTA_COMPANION_LAN_BIND: '127.0.0.1',
			...options.env,
		},
		stdio: ['pipe', 'pipe', 'pipe'],
	})
	let output = ''
	const exited = new Promise<void>((done) => child.once('exit', () => done()))
	const ready = new Promise<void>((done, failed) => {
		const timer = setTimeout(
			() => failed(new Error(`orvanta-daemon was not ready within ${READY_WAIT_MS / 1000} s:\n${output}`)),
			READY_WAIT_MS,
		)
		child.stdout.on('data', (chunk: Buffer) => {
			output += chunk.toString()
			if (!output.includes(READY_LINE)) return
			clearTimeout(timer)
			done()
		})
		child.stderr.on('data', (chunk: Buffer) => (output += chunk.toString()))
		child.once('close', (code, signal) => {
			clearTimeout(timer)
			failed(new Error(`orvanta-daemon ended before it was ready (${code ?? signal}):\n${output}`))
		})
	})
	try {
		await ready
	} catch (error) {
		child.kill('SIGKILL')
		rmSync(dataDir, { recursive: true, force: true })
		throw error
	}
	return {
		port: options.port,
		output: () => output,
		async stop() {
			if (child.exitCode === null && child.signalCode === null) {
				child.stdin.end('shutdown\n')
				const killer = setTimeout(() => child.kill('SIGKILL'), 5000)
				await exited
				clearTimeout(killer)
			}
			rmSync(dataDir, { recursive: true, force: true })
		},
	}
}
