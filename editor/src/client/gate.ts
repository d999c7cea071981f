import { bridgeErrorText, type OrvantaBridge } from './bridge';
import { isJsonObject, parseJson } from '../util/json';
import { fail, messageOf, type Result } from '../util/result';

/** Fixed: the Shell starts the service exactly here. */
export const SERVICE_ORIGIN = 'http://127.0.0.1:8090';

export type FetchFunction = (input: string, init?: RequestInit) => Promise<Response>;

export interface GateSeams {
  fetch: FetchFunction;
  /** The Shell's bridge when the page runs inside the Shell. */
  bridge(): OrvantaBridge | undefined;
}

export type ServiceOutcome = { kind: 'answer'; response: Response } | { kind: 'failed'; message: string; networkFailure: boolean };

/**
 * Unreachable only when the request facility itself could not send the request or receive any
 * answer: fetch rejects with a TypeError then. An abort (our time-out) rejects with another error.
 */
export function isNetworkFailure(reason: unknown): boolean {
  return reason instanceof TypeError || (reason instanceof Error && reason.name === 'TypeError');
}

/** Said instead of the browser's own words ("Failed to fetch") when the service gave no answer at all. */
export const SERVICE_NOT_ANSWERING = 'The background service did not answer. It may have stopped or still be starting; try again in a moment.';

export function timeoutMessage(limitMs: number): string {
  return `The background service did not answer within ${limitMs} ms`;
}

class DeadlinePassed extends Error {}

function beforeDeadline<T>(work: Promise<T>, deadline: number): Promise<T> {
  const remaining = deadline - Date.now();
  if (remaining <= 0) return Promise.reject(new DeadlinePassed());
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => reject(new DeadlinePassed()), remaining);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (reason: unknown) => {
        clearTimeout(timer);
        reject(reason);
      },
    );
  });
}

export interface Limit {
  /** Date.now() value by which the whole operation, gate included, must have its answer. */
  deadline: number;
  limitMs: number;
}

/**
 * Every request goes through here. Inside the Shell the service must first pass `check_daemon`;
 * a refusal there is the Shell's message and never counts as unreachable. The gate is asked anew
 * for every request.
 */
export async function serviceFetch(seams: GateSeams, path: string, init: RequestInit, limit?: Limit): Promise<ServiceOutcome> {
  const bridge = seams.bridge();
  if (bridge) {
    try {
      const check = bridge.invoke('check_daemon');
      await (limit ? beforeDeadline(check, limit.deadline) : check);
    } catch (reason) {
      const message = reason instanceof DeadlinePassed ? timeoutMessage(limit!.limitMs) : bridgeErrorText(reason);
      return { kind: 'failed', message, networkFailure: false };
    }
  }
  const controller = limit ? new AbortController() : undefined;
  let timer: ReturnType<typeof setTimeout> | undefined;
  if (limit && controller) {
    const remaining = limit.deadline - Date.now();
    if (remaining <= 0) return { kind: 'failed', message: timeoutMessage(limit.limitMs), networkFailure: false };
    // AbortSignal.timeout is missing from Chromium 102, the Shell's engine.
    timer = setTimeout(() => controller.abort(), remaining);
  }
  try {
    const response = await seams.fetch(`${SERVICE_ORIGIN}${path}`, controller ? { ...init, signal: controller.signal } : init);
    return { kind: 'answer', response };
  } catch (reason) {
    if (controller?.signal.aborted) return { kind: 'failed', message: timeoutMessage(limit!.limitMs), networkFailure: false };
    const unreachable = isNetworkFailure(reason);
    return { kind: 'failed', message: unreachable ? SERVICE_NOT_ANSWERING : messageOf(reason), networkFailure: unreachable };
  } finally {
    if (timer !== undefined) clearTimeout(timer);
  }
}

/** The message of a failed answer: its JSON `error` text, else "Daemon returned {status}". */
export async function readServiceError(response: Response): Promise<string> {
  // A body that cannot be read or is not JSON says nothing more than the status.
  const body = await readJsonBody(response);
  if (body.ok && isJsonObject(body.value) && typeof body.value.error === 'string') return body.value.error;
  return daemonReturned(response.status);
}

/** An answer's body as JSON; a body that cannot be read or parsed fails with that message. */
export async function readJsonBody(response: Response): Promise<Result<unknown>> {
  let text: string;
  try {
    text = await response.text();
  } catch (error) {
    return fail(messageOf(error));
  }
  return parseJson(text);
}

export function daemonReturned(status: number): string {
  return `Daemon returned ${status}`;
}
