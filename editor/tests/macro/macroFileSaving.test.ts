import { describe, expect, it } from 'vitest';
import { MACRO_FILE_FILTER, MACRO_FILE_MEDIA_TYPE } from '../../src/macro/macroChoices';
import { fileSaving } from '../../src/presets/exportSaving';
import { shellStandIn } from '../support/memoryService';

// The macro file goes where the preset export goes: the Shell's save dialog and its write, or the
// page's download outside the Shell.

describe('saving a macro file', () => {
  it('inside the Shell asks where, offering macro files, and has the Shell write the text there', async () => {
    const shell = shellStandIn();
    shell.savePick = '/macros/Go-wide-slot-3.xml';
    const offered: string[] = [];
    const save = fileSaving(shell.bridge, (name) => offered.push(name), MACRO_FILE_FILTER);
    expect(await save('Go-wide-slot-3.xml', '<Profile/>', MACRO_FILE_MEDIA_TYPE)).toEqual({ saved: true, warning: null });
    expect(shell.calls).toEqual([
      { command: 'dialog.save', args: { defaultPath: 'Go-wide-slot-3.xml', filters: [{ name: 'ATEM macro', extensions: ['xml'] }] } },
      { command: 'save_show_file', args: { path: '/macros/Go-wide-slot-3.xml', contents: '<Profile/>' } },
    ]);
    expect(offered).toEqual([]);
  });

  it('inside the Shell keeps nothing when the dialog is cancelled', async () => {
    const shell = shellStandIn();
    shell.savePick = null;
    const save = fileSaving(shell.bridge, () => undefined, MACRO_FILE_FILTER);
    expect(await save('a.xml', '<Profile/>', MACRO_FILE_MEDIA_TYPE)).toEqual({ saved: false });
    expect(shell.commands()).toEqual(['dialog.save']);
  });

  it('outside the Shell offers the page download, named and typed', async () => {
    const offered: { name: string; text: string; type: string }[] = [];
    const save = fileSaving(undefined, (name, text, type) => offered.push({ name, text, type }), MACRO_FILE_FILTER);
    expect(await save('a.xml', '<Profile/>', MACRO_FILE_MEDIA_TYPE)).toEqual({ saved: true, warning: null });
    expect(offered).toEqual([{ name: 'a.xml', text: '<Profile/>', type: 'application/xml' }]);
  });
});
