import type { ServiceClient } from '../client/service';
import { setError, type EditorStore } from '../state';
import type { FrameStore } from '../state/frameState';
import { messageOf } from '../util/result';

export const SELECTION_REPORT_INTERVAL_MS = 3000;
export const SELECTION_REPORT_FAILED = 'Could not report editor selection to Companion: ';

export type SelectionClient = Pick<ServiceClient, 'reportEditorSelection'>;

export interface SelectionReportDeps {
  client: SelectionClient;
  editor: EditorStore;
  frame: FrameStore;
  /** Where failures nobody is shown go; the developer console in the page. */
  log?: (message: string, detail: string) => void;
}

export interface SelectionReporter {
  /** Asks for `id` to be reported; reports asked for while one is under way collapse into the latest. */
  reportSelection(id: string | null): void;
  /** Settles once the sender has nothing left to send. */
  idle(): Promise<void>;
}

/** Tells the service which preset the Editor has active, one report at a time, the latest id winning. */
export function createSelectionReporter(deps: SelectionReportDeps): SelectionReporter {
  const { client, editor, frame } = deps;
  const log = deps.log ?? ((message, detail) => console.error(message, detail));
  let latest: string | null = null;
  let waiting = false;
  let sender: Promise<void> | null = null;

  async function sendOne(id: string | null): Promise<void> {
    let failure: string | null;
    try {
      const answer = await client.reportEditorSelection(id);
      failure = answer.ok ? null : answer.error;
    } catch (reason) {
      failure = messageOf(reason);
    }
    // Only the report of the id still meant, and only while someone looks, may speak in the banner.
    const meant = frame.getState().viewPresent && latest === id;
    if (failure === null) {
      if (meant && editor.getState().errors.selectionReportError !== null) setError(editor, 'selectionReportError', null);
    } else if (meant) {
      setError(editor, 'selectionReportError', SELECTION_REPORT_FAILED + failure);
    } else {
      log('Could not report editor selection:', failure);
    }
  }

  async function send(): Promise<void> {
    while (waiting) {
      waiting = false;
      await sendOne(latest);
    }
    sender = null;
  }

  return {
    reportSelection(id) {
      latest = id;
      waiting = true;
      sender ??= send();
    },
    idle: () => sender ?? Promise.resolve(),
  };
}

/**
 * The reports of a view's life: at once, every 3000 ms, and whenever the active preset changes.
 * The answer ends them with a report of none; a sender still running finishes its loop.
 */
export function startSelectionReports(reporter: SelectionReporter, editor: EditorStore): () => void {
  const active = () => editor.getState().activePresetId;
  let reported = active();
  const report = () => {
    reported = active();
    reporter.reportSelection(reported);
  };
  report();
  const timer = setInterval(report, SELECTION_REPORT_INTERVAL_MS);
  const unsubscribe = editor.subscribe(() => {
    if (active() !== reported) report();
  });
  return () => {
    clearInterval(timer);
    unsubscribe();
    reporter.reportSelection(null);
  };
}
