// The module builds, type-checks and tests from its own folder: nothing it reads lies outside it but the
// project's shared vectors (and the built service, found by its setting).
import { readdirSync, readFileSync } from 'node:fs'
import { dirname, join, relative, resolve } from 'node:path'
import { fileURLToPath } from 'node:url'
import { expect, it } from 'vitest'

const moduleDir = resolve(dirname(fileURLToPath(import.meta.url)), '..')
const sharedVectors = resolve(moduleDir, '..', 'tests', 'vectors')

function sources(folder: string): string[] {
	return readdirSync(folder, { withFileTypes: true }).flatMap((entry) => {
		const path = join(folder, entry.name)
		if (entry.isDirectory()) return sources(path)
		return /\.(ts|mts|js|mjs|json)$/.test(entry.name) ? [path] : []
	})
}

/** Every relative path a file names in an import or a `new URL(…, import.meta.url)`. */
function namedPaths(text: string): string[] {
	const found: string[] = []
	for (const match of text.matchAll(/(?:from\s+|import\s*\(\s*|new URL\(\s*)['"](\.{1,2}\/[^'"]+)['"]/g))
		found.push(match[1])
	return found
}

it('reaches outside its folder only for the shared vectors', () => {
	const outside: string[] = []
	const thisFile = fileURLToPath(import.meta.url)
	for (const file of [...sources(join(moduleDir, 'src')), ...sources(join(moduleDir, 'tests'))]) {
		if (file === thisFile) continue // its own examples name a path outside on purpose
		for (const named of namedPaths(readFileSync(file, 'utf8'))) {
			const target = resolve(dirname(file), named)
			const inside = !relative(moduleDir, target).startsWith('..')
			const vectors = !relative(sharedVectors, target).startsWith('..')
			if (!inside && !vectors) outside.push(`${relative(moduleDir, file)} -> ${named}`)
		}
	}
	expect(outside).toEqual([])
})

it('finds what it is looking for', () => {
	// The check above would pass on a scan that finds nothing: it must see the module's own imports.
	expect(namedPaths(readFileSync(join(moduleDir, 'tests/support/service.ts'), 'utf8'))).toContain('./daemon.js')
	expect(namedPaths("import x from '../../editor/tests/support/daemon.js'")).toEqual([
		'../../editor/tests/support/daemon.js',
	])
})
