import { beforeEach, describe, expect, it } from 'vitest';
import { createServiceClient } from '../../src/client';
import { PRESET_FILTER, presetFileSaving } from '../../src/presets/exportSaving';
import { createPresetLibrary, type PresetLibrary } from '../../src/presets/library';
import { exportActivePreset } from '../../src/presets/storing';
import { createEditorStore, type EditorStore } from '../../src/state';
import { MemoryStorage } from '../support/seams';
import { MemoryService, shellStandIn, storedRecord, type ShellStandIn } from '../support/memoryService';

let service: MemoryService;
let shell: ShellStandIn;
let editor: EditorStore;
let downloads: { name: string; text: string; type: string }[];

function library(inside: boolean): PresetLibrary {
  const client = createServiceClient({ fetch: service.fetch, bridge: () => undefined, storage: () => new MemoryStorage() });
  return createPresetLibrary(client, editor, {
    bridge: inside ? shell.bridge : undefined,
    offerDownload: (name, text, type) => downloads.push({ name, text, type }),
  });
}

beforeEach(() => {
  service = new MemoryService();
  service.records = [storedRecord('p-wide', 'Wide shot, left', -800)];
  shell = shellStandIn();
  shell.savePick = '/exports/chosen.json';
  editor = createEditorStore();
  editor.update((s) => {
    s.activePresetId = 'p-wide';
    s.activePresetName = 'Wide shot, left';
  });
  downloads = [];
});

const stored = () => JSON.stringify(service.records[0], null, 2);

describe('exporting the active preset', () => {
  it('inside the Shell asks where, starting from the preset\u2019s file name, and writes the record there', async () => {
    const presets = library(true);
    expect(await exportActivePreset(presets.context, presets.exportFile)).toBe(true);
    expect(shell.calls).toEqual([
      { command: 'dialog.save', args: { defaultPath: 'Wide-shot-left.json', filters: [PRESET_FILTER] } },
      { command: 'save_show_file', args: { path: '/exports/chosen.json', contents: stored() } },
    ]);
    expect(downloads).toEqual([]);
    expect(editor.getState().errors.actionError).toBeNull();
  });

  it.each([null, ''])('a cancelled dialog (%j) writes nothing and says nothing', async (pick) => {
    shell.savePick = pick;
    editor.update((s) => void (s.errors.actionError = 'an older failure'));
    const presets = library(true);
    expect(await exportActivePreset(presets.context, presets.exportFile)).toBe(false);
    expect(shell.commands()).toEqual(['dialog.save']);
    expect(downloads).toEqual([]);
    expect(editor.getState().errors.actionError).toBeNull();
  });

  it('shows the Shell\u2019s warning when the file is written but may not be on the disk yet', async () => {
    shell.answers.save_show_file = () => ({ warning: 'The file may not survive a power cut' });
    const presets = library(true);
    expect(await exportActivePreset(presets.context, presets.exportFile)).toBe(true);
    expect(shell.commands()).toEqual(['dialog.save', 'save_show_file']);
    expect(editor.getState().errors.actionError).toBe('The file may not survive a power cut');
  });

  it('shows the Shell\u2019s message when the file cannot be written', async () => {
    shell.answers.save_show_file = () => {
      throw 'Could not write /exports/chosen.json: Permission denied';
    };
    const presets = library(true);
    expect(await exportActivePreset(presets.context, presets.exportFile)).toBe(false);
    expect(editor.getState().errors.actionError).toBe('Could not write /exports/chosen.json: Permission denied');
  });

  it('shows the service\u2019s message and asks nothing when the record cannot be read', async () => {
    service.refuse.set('GET /presets/p-wide', 500);
    const presets = library(true);
    expect(await exportActivePreset(presets.context, presets.exportFile)).toBe(false);
    expect(shell.calls).toEqual([]);
    expect(editor.getState().errors.actionError).toBe('Daemon returned 500');
  });

  it('outside the Shell offers the page\u2019s download, named and typed', async () => {
    const presets = library(false);
    expect(await exportActivePreset(presets.context, presets.exportFile)).toBe(true);
    expect(downloads).toEqual([{ name: 'Wide-shot-left.json', text: stored(), type: 'application/json' }]);
    expect(shell.calls).toEqual([]);
  });

  it('does nothing without an active preset', async () => {
    editor.update((s) => void (s.activePresetId = null));
    const presets = library(true);
    expect(await exportActivePreset(presets.context, presets.exportFile)).toBe(false);
    expect(shell.calls).toEqual([]);
    expect(service.requests).toEqual([]);
  });
});

describe('saving a file through the Shell', () => {
  it('rejects with the Shell\u2019s text when the dialog fails', async () => {
    shell.bridge.dialog.save = async () => {
      throw 'The dialog could not open';
    };
    await expect(presetFileSaving(shell.bridge, () => undefined)('a.json', '{}', 'application/json')).rejects.toBe('The dialog could not open');
  });
});
