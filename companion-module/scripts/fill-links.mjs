// Writes the project's public address into the packaged manifest. The address is kept in one place, the
// module's package.json `repository` (empty until the project has a public home); the manifest in the
// archive takes it as its `repository`, and its issues page as `bugs`, so the two can never disagree.
import { execFileSync } from 'node:child_process'
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs'
import { tmpdir } from 'node:os'
import { join } from 'node:path'
import { validateManifest } from '@companion-module/base/manifest'

const pkg = JSON.parse(readFileSync('package.json', 'utf8'))
const repository = typeof pkg.repository === 'string' ? pkg.repository : (pkg.repository?.url ?? '')
const links = { repository, bugs: repository === '' ? '' : `${repository.replace(/\/+$/, '')}/issues` }

const source = JSON.parse(readFileSync('companion/manifest.json', 'utf8'))
const archive = `${source.id}-${pkg.version}.tgz`
const staging = mkdtempSync(join(tmpdir(), 'orvanta-companion-links-'))
try {
	execFileSync('tar', ['-xzf', archive, '-C', staging])
	const manifestPath = join(staging, source.id, 'companion', 'manifest.json')
	const manifest = { ...JSON.parse(readFileSync(manifestPath, 'utf8')), ...links }
	validateManifest(manifest, false)
	writeFileSync(manifestPath, JSON.stringify(manifest))
	execFileSync('tar', ['-czf', join(process.cwd(), archive), '-C', staging, source.id])
} finally {
	rmSync(staging, { recursive: true, force: true })
}
