import { spawnSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { afterEach, describe, expect, it } from 'vitest';

// The repository's own check (scripts/check-case-clashes), which the test run also calls on the
// whole tree.
const repository = join(dirname(fileURLToPath(import.meta.url)), '../../..');
const script = join(repository, 'scripts/check-case-clashes');

function check(folder: string) {
  const run = spawnSync('bash', [script, folder], { encoding: 'utf8' });
  return { status: run.status, stderr: run.stderr };
}

let folder: string | null = null;

function treeOf(files: string[]): string {
  folder = mkdtempSync(join(tmpdir(), 'case-clashes-'));
  for (const file of files) {
    mkdirSync(dirname(join(folder, file)), { recursive: true });
    writeFileSync(join(folder, file), '');
  }
  return folder;
}

afterEach(() => {
  if (folder) rmSync(folder, { recursive: true, force: true });
  folder = null;
});

describe('the case-clash check', () => {
  it.each([
    ['a panel beside its operations', ['editor/src/stage/GridControls.tsx', 'editor/src/stage/gridControls.ts']],
    ['the same name and extension', ['docs/Readme.md', 'docs/README.md']],
    ['names without an extension', ['scripts/Build', 'scripts/build']],
  ])('fails on %s and names both files', (_name, files) => {
    const result = check(treeOf(files));
    expect(result.status).toBe(1);
    for (const file of files) expect(result.stderr).toContain(file);
  });

  it.each([
    ['one name with several extensions', ['daemon/switcher.h', 'daemon/switcher.cpp', 'daemon/switcher_test.cpp']],
    ['the same name in other folders', ['src/grid.ts', 'tests/Grid.test.ts', 'editor/grid.ts']],
    ['dot files beside a folder', ['editor/.gitignore', 'editor/.npmrc', 'Editor.md']],
  ])('passes %s', (_name, files) => {
    expect(check(treeOf(files))).toEqual({ status: 0, stderr: '' });
  });

  it('passes on the repository', () => {
    expect(check(repository)).toEqual({ status: 0, stderr: '' });
  });
});
