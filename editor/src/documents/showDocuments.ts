import type { OrvantaBridge } from '../client/bridge';
import type { FrameStore } from '../state/frameState';
import type { ShellEventHandlers } from '../frame/shellEvents';
import type { OfferDownload } from '../presets/pageDownload';
import type { EditorStore } from '../state';
import { showPromptFor } from './leaving';
import { asksForDebugPrompt, createClosePromptStore } from './closePromptState';
import { restoreMostRecentShow } from './restoring';
import { followShowTitle } from './showTitle';
import type { ShowClient, ShowContext, ShowLibrary } from './showContext';
import { showEventHandlers } from './showEvents';

export interface ShowDocuments {
  context: ShowContext;
  eventHandlers(): ShellEventHandlers;
  /**
   * The view has opened. Inside the Shell the most recent show comes back once the settings and the
   * library have been read; outside, the page address may ask to see the prompt.
   */
  startUp(firstReads: Promise<unknown>, search: string, present: () => boolean): Promise<void>;
}

export function createShowDocuments(deps: {
  client: ShowClient;
  editor: EditorStore;
  frame: FrameStore;
  library: ShowLibrary;
  bridge: OrvantaBridge | undefined;
  offerDownload: OfferDownload;
}): ShowDocuments {
  const context: ShowContext = { ...deps, prompt: createClosePromptStore() };
  return {
    context,
    eventHandlers: () => showEventHandlers(context),
    async startUp(firstReads, search, present) {
      if (!context.bridge) {
        if (asksForDebugPrompt(search)) showPromptFor(context, 'close');
        return;
      }
      const bridge = context.bridge;
      const stopFollowing = followShowTitle(context.editor, bridge);
      await firstReads.catch(() => undefined);
      if (!present()) {
        stopFollowing();
        return;
      }
      await restoreMostRecentShow(context);
    },
  };
}
