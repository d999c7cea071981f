import { readdirSync, readFileSync } from 'node:fs';
import { dirname, join, posix, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

// Imports run one way: panels -> store operations -> pure rules, with state/ below every feature's
// operations. A module's kind follows from what it imports itself: React or fabric (or being a
// .tsx) makes a panel, state/ or frame/ a store operation, neither a pure rule. The features meet only
// in the page above them: one feature takes another's pure rules, never its panels or operations.

type Kind = 'pure' | 'operation' | 'panel';
/** Module path below src/ with its extension, mapped to the specifiers it imports. */
type Tree = Record<string, string[]>;

const UI_LIBRARIES = ['react', 'react-dom', 'fabric'];
/** Rules that must stay pure whatever their folder grows: the history engine, the show and preset
 * formats, the client's records, the utilities. */
const PURE_FOLDERS = ['history/', 'util/'];
/** Models that are pure at their folder's top level, their panels in folders below: the box model
 * (its stage and box editor) and the motion model (its controls). */
const PURE_TOP_LEVELS = ['layout/', 'motion/'];
const PURE_FILES = ['documents/show.ts', 'presets/presetFile.ts', 'client/records.ts'];
/** The features, which only the page above them puts together. */
const FEATURE_FOLDERS = ['layout/', 'motion/', 'presets/', 'documents/', 'frame/', 'macro/'];
/** Pieces of the page that any feature's panels use; they know no store and no feature. */
const WIDGETS = 'widgets/';
/** The hook through which panels follow a store: React, but it belongs beside the store. */
const STORE_HOOK = 'state/useStore.ts';

function isUiLibrary(specifier: string): boolean {
  return UI_LIBRARIES.some((name) => specifier === name || specifier.startsWith(`${name}/`));
}

function resolve(tree: Tree, from: string, specifier: string): string | null {
  if (!specifier.startsWith('.')) return null;
  const base = posix.normalize(posix.join(posix.dirname(from), specifier));
  for (const candidate of [`${base}.ts`, `${base}.tsx`, `${base}/index.ts`]) if (candidate in tree) return candidate;
  return null;
}

function kindOf(tree: Tree, module: string): Kind {
  const imports = tree[module]!;
  if (module.endsWith('.tsx') || imports.some(isUiLibrary)) return 'panel';
  const targets = imports.map((specifier) => resolve(tree, module, specifier));
  if (targets.some((target) => target !== null && /^(state|frame)\//.test(target))) return 'operation';
  return 'pure';
}

function isNamedPure(module: string): boolean {
  const model = PURE_TOP_LEVELS.find((folder) => module.startsWith(folder));
  if (model) return !module.slice(model.length).includes('/');
  return PURE_FOLDERS.some((folder) => module.startsWith(folder)) || PURE_FILES.includes(module);
}

function featureOf(module: string): string | undefined {
  return FEATURE_FOLDERS.find((folder) => module.startsWith(folder));
}

function a(kind: Kind): string {
  return kind === 'operation' ? 'an operation' : `a ${kind}`;
}

/** Every import that runs the wrong way, as "module -> import: why". */
function wrongWayImports(tree: Tree): string[] {
  const problems: string[] = [];
  for (const module of Object.keys(tree).sort()) {
    const kind = kindOf(tree, module);
    if (isNamedPure(module) && kind !== 'pure') problems.push(`${module}: a pure rule that is ${a(kind)}`);
    for (const specifier of tree[module]!) {
      const target = resolve(tree, module, specifier);
      const targetKind = target === null ? (isUiLibrary(specifier) ? 'panel' : 'pure') : kindOf(tree, target);
      const says = (why: string) => problems.push(`${module} -> ${specifier}: ${why}`);
      const [feature, targetFeature] = [featureOf(module), target === null ? undefined : featureOf(target)];
      if (feature && targetFeature && feature !== targetFeature && targetKind !== 'pure') {
        says(`${feature} imports ${a(targetKind)} of ${targetFeature}`);
      }
      if (module.startsWith(WIDGETS) && target !== null && !/^(widgets|util)\//.test(target)) {
        says('widgets/ import only widgets/ and util/');
      }
      if (module.startsWith('state/')) {
        if (target?.startsWith('frame/')) says('state/ imports nothing from frame/');
        else if (targetKind === 'panel' && module !== STORE_HOOK) says('state/ imports no panel');
        else if (target !== null && targetKind === 'operation' && !target.startsWith('state/')) {
          says("state/ lies below every feature's operations");
        }
      } else if (kind === 'pure' && targetKind !== 'pure') {
        says(`a pure rule imports ${a(targetKind)}`);
      } else if (kind === 'operation' && targetKind === 'panel') {
        says('an operation imports a panel');
      }
    }
  }
  return problems;
}

const IMPORT = /(?:\bfrom\s+|\bimport\s*\(?\s*)['"]([^'"]+)['"]/g;

function readTree(root: string): Tree {
  const tree: Tree = {};
  const walk = (folder: string) => {
    for (const entry of readdirSync(folder, { withFileTypes: true })) {
      const path = join(folder, entry.name);
      if (entry.isDirectory()) walk(path);
      else if (/\.tsx?$/.test(entry.name)) {
        const text = readFileSync(path, 'utf8');
        tree[relative(root, path).split('\\').join('/')] = [...text.matchAll(IMPORT)].map((match) => match[1]!);
      }
    }
  };
  walk(root);
  return tree;
}

describe('import direction', () => {
  it.each([
    ['a box rule reading the store', { 'layout/a.ts': ['../state'], 'state/index.ts': [] }, 'layout/a.ts: a pure rule that is an operation'],
    ['a motion rule using React', { 'motion/a.ts': ['react'] }, 'motion/a.ts: a pure rule that is a panel'],
    [
      'a motion rule reaching its controls',
      { 'motion/a.ts': ['./controls/C'], 'motion/controls/C.tsx': [] },
      'motion/a.ts -> ./controls/C: a pure rule imports a panel',
    ],
    [
      'a pure rule reaching an operation',
      { 'layout/stage/a.ts': ['./b'], 'layout/stage/b.ts': ['../../state'], 'state/index.ts': [] },
      'layout/stage/a.ts -> ./b: a pure rule imports an operation',
    ],
    [
      'an operation reaching a panel',
      { 'presets/ops.ts': ['../state', './Panel'], 'presets/Panel.tsx': [], 'state/index.ts': [] },
      'presets/ops.ts -> ./Panel: an operation imports a panel',
    ],
    [
      'the store reaching the frame',
      { 'state/a.ts': ['../frame/f'], 'frame/f.ts': [] },
      'state/a.ts -> ../frame/f: state/ imports nothing from frame/',
    ],
    [
      'the store reaching a feature operation',
      { 'state/a.ts': ['../presets/ops'], 'presets/ops.ts': ['../state/a'] },
      "state/a.ts -> ../presets/ops: state/ lies below every feature's operations",
    ],
    ['the store using React outside its hook', { 'state/a.ts': ['react'] }, 'state/a.ts -> react: state/ imports no panel'],
    [
      "a feature placing another feature's panel",
      { 'layout/stage/Panel.tsx': ['../../presets/Buttons'], 'presets/Buttons.tsx': [] },
      'layout/stage/Panel.tsx -> ../../presets/Buttons: layout/ imports a panel of presets/',
    ],
    [
      'a motion control taking a box editor field',
      { 'motion/controls/C.tsx': ['../../layout/box-editor/Field'], 'layout/box-editor/Field.tsx': [] },
      'motion/controls/C.tsx -> ../../layout/box-editor/Field: motion/ imports a panel of layout/',
    ],
    [
      "a feature calling another feature's operation",
      { 'documents/open.ts': ['../presets/load'], 'presets/load.ts': ['../state'], 'state/index.ts': [] },
      'documents/open.ts -> ../presets/load: documents/ imports an operation of presets/',
    ],
    [
      "the frame calling a feature's operation",
      { 'frame/start.ts': ['../state', '../presets/read'], 'presets/read.ts': ['../state'], 'state/index.ts': [] },
      'frame/start.ts -> ../presets/read: frame/ imports an operation of presets/',
    ],
    [
      'a widget reading the store',
      { 'widgets/Field.tsx': ['react', '../state'], 'state/index.ts': [] },
      'widgets/Field.tsx -> ../state: widgets/ import only widgets/ and util/',
    ],
    [
      "a widget taking a feature's rule",
      { 'widgets/drag.ts': ['../layout/units'], 'layout/units.ts': [] },
      'widgets/drag.ts -> ../layout/units: widgets/ import only widgets/ and util/',
    ],
  ] as const)('finds %s', (_name, tree, problem) => {
    expect(wrongWayImports(tree as unknown as Tree)).toContain(problem);
  });

  it("lets panels use operations and rules, features take each other's rules, and the page compose them", () => {
    const tree: Tree = {
      'App.tsx': ['./layout/stage/Panel', './motion/controls/Section', './presets/ops', './widgets/Field'],
      'layout/stage/Panel.tsx': ['../../state', '../../state/useStore', '../grid', 'react', '../../widgets/Field'],
      'motion/controls/Section.tsx': ['../../state', '../timing', '../../layout/grid', '../../widgets/Field'],
      'motion/timing.ts': ['../layout/grid'],
      'presets/ops.ts': ['../state', '../layout/grid', '../documents/show'],
      'documents/show.ts': ['../util/json'],
      'state/index.ts': ['../layout/grid'],
      'state/useStore.ts': ['react', './index'],
      'layout/grid.ts': [],
      'widgets/Field.tsx': ['react', './drag'],
      'widgets/drag.ts': ['../util/json'],
      'util/json.ts': [],
    };
    expect(wrongWayImports(tree)).toEqual([]);
  });

  it('holds in the Editor', () => {
    const src = join(dirname(fileURLToPath(import.meta.url)), '../../src');
    const tree = readTree(src);
    expect(Object.keys(tree).length).toBeGreaterThan(0);
    expect(wrongWayImports(tree)).toEqual([]);
  });
});
