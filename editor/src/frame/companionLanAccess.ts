import type { CompanionLanSettings } from '../client/records';
import type { Result } from '../util/result';
import { companionRequestFinished, companionRequestStarted } from '../state/frameState';
import { passwordLongEnough } from './preferencesRules';
import type { SettingsContext } from './settingsContext';

// Companion access from other machines. Every read and write raises the request generation, which
// the frame's refresh shares, so an answer that comes after a newer request started is dropped.

type CompanionParts = Pick<SettingsContext, 'client' | 'frame' | 'prefs'>;

function raiseGeneration(ctx: CompanionParts): number {
  ctx.frame.update((s) => {
    s.companionRequestGeneration += 1;
  });
  return ctx.frame.getState().companionRequestGeneration;
}

function setCompanionError(ctx: CompanionParts, message: string | null): void {
  ctx.prefs.update((s) => {
    s.companionError = message;
  });
}

export async function reloadCompanionLan(ctx: CompanionParts): Promise<void> {
  const own = raiseGeneration(ctx);
  companionRequestStarted(ctx.frame);
  setCompanionError(ctx, null);
  const answer = await ctx.client.getCompanionLan();
  if (ctx.frame.getState().companionRequestGeneration === own) {
    ctx.frame.update((s) => {
      s.companionLan = answer.ok ? answer.value : null;
    });
    if (!answer.ok) setCompanionError(ctx, answer.error);
  }
  companionRequestFinished(ctx.frame);
}

async function writeCompanionLan(ctx: CompanionParts, send: () => Promise<Result<CompanionLanSettings>>): Promise<boolean> {
  raiseGeneration(ctx);
  companionRequestStarted(ctx.frame);
  setCompanionError(ctx, null);
  const answer = await send();
  if (answer.ok) {
    ctx.frame.update((s) => {
      s.companionLan = answer.value;
    });
  } else {
    setCompanionError(ctx, answer.error);
  }
  companionRequestFinished(ctx.frame);
  return answer.ok;
}

/**
 * "Enable LAN access" and "Change password" send the typed password. Only its length is checked
 * here; the service judges the rest and keeps nothing but a hash of it. After a failure the typed
 * text stays, so it can be corrected.
 */
export async function enableCompanionLan(ctx: CompanionParts): Promise<void> {
  const password = ctx.prefs.getState().lanPassword;
  if (!passwordLongEnough(password) || ctx.frame.getState().companionRequestUnderWay) return;
  const done = await writeCompanionLan(ctx, () => ctx.client.putCompanionLan(true, password));
  if (!done) return;
  ctx.prefs.update((s) => {
    // What was typed while the request was under way was not sent, and stays.
    if (s.lanPassword === password) s.lanPassword = '';
  });
}

export async function disableCompanionLan(ctx: CompanionParts): Promise<void> {
  if (ctx.frame.getState().companionRequestUnderWay) return;
  await writeCompanionLan(ctx, () => ctx.client.putCompanionLan(false));
}

export function typeLanPassword(ctx: Pick<SettingsContext, 'prefs'>, text: string): void {
  ctx.prefs.update((s) => {
    s.lanPassword = text;
  });
}
