// The framework's packaging command makes the archive Companion loads: its manifest, its bundled entry
// point and its help text, and the bundle runs as a module on the framework's host interface.
import { execFile } from 'node:child_process'
import { copyFileSync, cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { dirname, join } from 'node:path'
import { fileURLToPath, pathToFileURL } from 'node:url'
import { promisify } from 'node:util'
import { InstanceStatus } from '@companion-module/base'
import { validateManifest } from '@companion-module/base/manifest'
import { afterAll, beforeAll, expect, it } from 'vitest'
import { RecordingHost } from './support/host.js'

const run = promisify(execFile)
const moduleDir = join(dirname(fileURLToPath(import.meta.url)), '..')
const version = JSON.parse(readFileSync(join(moduleDir, 'package.json'), 'utf8')).version as string
const baseVersion = JSON.parse(
	readFileSync(join(moduleDir, 'node_modules/@companion-module/base/package.json'), 'utf8'),
).version as string
const archive = join(moduleDir, `orvanta-supersource-${version}.tgz`)
let unpacked: string

beforeAll(async () => {
	await run('npm', ['run', 'package'], { cwd: moduleDir })
	unpacked = mkdtempSync(join(tmpdir(), 'orvanta-companion-package-'))
	await run('tar', ['-xzf', archive, '-C', unpacked])
}, 120_000)

afterAll(() => {
	if (unpacked) rmSync(unpacked, { recursive: true, force: true })
})

it('holds the manifest, the entry point and the help text', async () => {
	const { stdout } = await run('tar', ['-tzf', archive])
	const entries = stdout.split('\n').filter((line) => line !== '' && !line.endsWith('/'))
	expect(entries.sort()).toEqual([
		'orvanta-supersource/companion/HELP.md',
		'orvanta-supersource/companion/manifest.json',
		'orvanta-supersource/main.js',
		'orvanta-supersource/package.json',
	])

	const manifest = JSON.parse(readFileSync(join(unpacked, 'orvanta-supersource/companion/manifest.json'), 'utf8'))
	expect(() => validateManifest(manifest, false)).not.toThrow()
	expect(manifest).toMatchObject({
		type: 'connection',
		id: 'orvanta-supersource',
		// Connections made with the module's first id keep working, settings and all.
		legacyIds: ['orvanta'],
		license: 'MIT',
		manufacturer: 'Orvanta',
		version,
		runtime: { type: 'node22', api: 'nodejs-ipc', apiVersion: baseVersion, entrypoint: '../main.js' },
	})
	// The project's address comes from its one setting, the package's `repository`.
	const setting = JSON.parse(readFileSync(join(moduleDir, 'package.json'), 'utf8')).repository as string
	expect({ repository: manifest.repository, bugs: manifest.bugs }).toEqual({
		repository: setting,
		bugs: setting === '' ? '' : `${setting}/issues`,
	})
	// The help Companion shows is the committed one, written for Companion's users.
	expect(readFileSync(join(unpacked, 'orvanta-supersource/companion/HELP.md'), 'utf8')).toBe(
		readFileSync(join(moduleDir, 'companion/HELP.md'), 'utf8'),
	)
})

it('has an entry point that runs as the module', async () => {
	const bundle = await import(pathToFileURL(join(unpacked, 'orvanta-supersource/main.js')).href)
	expect(bundle.UpgradeScripts).toEqual([])
	const host = new RecordingHost()
	const instance = new bundle.default(host)
	expect(instance.getConfigFields().map((field: { id: string }) => field.id)).toEqual([
		'info',
		'host',
		'port',
		'password',
		'pollIntervalMs',
	])
	await instance.init({ host: '', port: 8090, pollIntervalMs: 500 }, true, {})
	expect(host.lastStatus).toEqual({
		status: InstanceStatus.BadConfig,
		message: 'Enter the address of the machine that runs Orvanta.',
	})
	expect(Object.keys(host.actions).sort()).toEqual([
		'recall_next',
		'recall_preset',
		'recall_previous',
		'recall_selected',
		'run_macro',
	])
	expect(Object.keys(host.feedbacks).sort()).toEqual([
		'connected',
		'preset_live',
		'preset_selected',
		'switcher_connected',
	])
	await instance.destroy()
})

it('writes the address set in the package into the packaged manifest', async () => {
	const copy = mkdtempSync(join(tmpdir(), 'orvanta-companion-address-'))
	try {
		const pkg = JSON.parse(readFileSync(join(moduleDir, 'package.json'), 'utf8'))
		writeFileSync(
			join(copy, 'package.json'),
			JSON.stringify({ ...pkg, repository: 'https://example.invalid/orvanta/' }),
		)
		cpSync(join(moduleDir, 'companion'), join(copy, 'companion'), { recursive: true })
		copyFileSync(archive, join(copy, `orvanta-supersource-${version}.tgz`))
		await run('node', [join(moduleDir, 'scripts/fill-links.mjs')], { cwd: copy })
		await run('tar', ['-xzf', `orvanta-supersource-${version}.tgz`], { cwd: copy })
		const manifest = JSON.parse(readFileSync(join(copy, 'orvanta-supersource/companion/manifest.json'), 'utf8'))
		expect(manifest).toMatchObject({
			repository: 'https://example.invalid/orvanta/',
			bugs: 'https://example.invalid/orvanta/issues',
			id: 'orvanta-supersource',
			version,
		})
		expect(() => validateManifest(manifest, false)).not.toThrow()
	} finally {
		rmSync(copy, { recursive: true, force: true })
	}
})
