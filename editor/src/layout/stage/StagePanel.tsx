import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { flushSync } from 'react-dom';
import { isSelected, selectBox, setError, type EditorStore } from '../../state';
import type { FrameStore } from '../../state/frameState';
import type { createStage as CreateStageFn, StageController } from './controller';
import { CanvasActions } from './CanvasActions';
import { GridControls } from './GridControls';
import { installFocusReturn } from './focusReturn';
import { sourceLabel } from './labels';
import { stageScene, type Scene } from './scene';
import { StageSketch } from './StageSketch';
import { afterFirstFrame } from '../../util/afterFirstFrame';
import { holdPresses, replayHeldInput } from '../../util/heldInput';

type CreateStage = typeof CreateStageFn;

interface StagePanelProps {
  store: EditorStore;
  frame: FrameStore;
  onStage(stage: StageController | null): void;
  /** The other features' controls in the stage's header, after its own: the page chooses them. */
  children?: ReactNode;
  /** Shown beside the stage, at its right: the page chooses it. */
  beside?: ReactNode;
}

/** The stage's focusable holder, where the arrow keys move the selected box. */
export function stageSurface(): HTMLElement | null {
  return document.getElementById(STAGE_SURFACE_ID);
}

const STAGE_SURFACE_ID = 'stage-surface';

/** Builds the stage once for the view's life, with its key handling, and selects box 1. */
export function StagePanel({ store, frame, onStage, children, beside }: StagePanelProps) {
  const holder = useRef<HTMLDivElement>(null);
  // The first render draws the stage as markup, so the page's first frame, made from this render when
  // the page is built, shows it; the stage takes its place as soon as it is built.
  const labelFor = useCallback((source: number) => sourceLabel(source, frame.getState().inputNames), [frame]);
  const [sketch, setSketch] = useState<Scene | null>(() => stageScene(store.getState(), labelFor));

  // Built once the live page has drawn its first frame, in a script of its own (fabric and the
  // drawing), so that neither that script nor the build holds up the page's first answers; until then
  // the sketch stands in, and what is pressed on it or typed meanwhile is given to the stage once built.
  useLayoutEffect(() => {
    const host = holder.current;
    if (!host) return;
    // Box 1 is selected before anything can be pressed, never over a choice made before the stage
    // is built. The start state has it selected already: selecting it again would change nothing but
    // make every view of the store render once more.
    if (!isSelected(store.getState(), 0)) selectBox(store, 0);
    let gone = false;
    let built: (() => void) | null = null;
    const presses = holdPresses(host);
    const keys: KeyboardEvent[] = [];
    const keepKey = (event: KeyboardEvent) => void keys.push(event);
    window.addEventListener('keydown', keepKey);
    const stopHolding = () => {
      window.removeEventListener('keydown', keepKey);
      return presses.take();
    };
    void Promise.all([import('./controller'), afterFirstFrame()]).then(
      ([{ createStage }]) => {
        if (gone) return;
        const held = stopHolding();
        built = buildStage(createStage, host);
        for (const key of keys.splice(0)) stage.current?.handleKey(key);
        replayHeldInput(held);
      },
      (reason: unknown) => {
        stopHolding();
        if (!gone) setError(store, 'actionError', `The stage could not be built: ${reason instanceof Error ? reason.message : String(reason)}`);
      },
    );
    const stage: { current: StageController | null } = { current: null };
    function buildStage(createStage: CreateStage, host: HTMLDivElement): () => void {
      // A wrapper of this run's own, so that a quick rebuild never removes the next run's canvas.
      const wrapper = document.createElement('div');
      const element = document.createElement('canvas');
      wrapper.appendChild(element);
      host.appendChild(wrapper);
      const built = createStage(element, store, {
        labelFor,
        // The labels show the input names only: other changes of the frame's state draw nothing.
        subscribe: (listener) => {
          let names = frame.getState().inputNames;
          return frame.subscribe(() => {
            if (frame.getState().inputNames === names) return;
            names = frame.getState().inputNames;
            listener();
          });
        },
      });
      stage.current = built;
      const fit = () => built.setDisplayWidth(host.clientWidth);
      // Fitted in the next frame rather than inside the observer's callback: resizing the canvas there
      // changes the layout the observer has just measured, which the browser reports as a loop.
      let fitRequest = 0;
      const fitSoon = () => {
        if (fitRequest === 0)
          fitRequest = requestAnimationFrame(() => {
            fitRequest = 0;
            fit();
          });
      };
      const observer = new ResizeObserver(fitSoon);
      observer.observe(host);
      // A change of the screen's pixel density (a browser zoom, another screen) also resizes the window.
      window.addEventListener('resize', fitSoon);
      fit();
      const removeFocusReturn = installFocusReturn(host);
      const onKey = (event: KeyboardEvent) => built.handleKey(event);
      window.addEventListener('keydown', onKey);
      // The sketch goes in the task that put the canvas there, so no frame shows both.
      flushSync(() => setSketch(null));
      onStage(built);
      return () => {
        onStage(null);
        window.removeEventListener('keydown', onKey);
        window.removeEventListener('resize', fitSoon);
        observer.disconnect();
        cancelAnimationFrame(fitRequest);
        removeFocusReturn();
        wrapper.remove();
        void built.dispose();
      };
    }
    return () => {
      gone = true;
      if (built) built();
      else stopHolding();
    };
  }, [store, frame, onStage, labelFor]);

  return (
    <section className="stage-panel" aria-label="Stage">
      <header className="stage-header">
        <CanvasActions store={store} />
        <GridControls store={store} />
        {children}
      </header>
      <div className="stage-body">
        {/* In the tab order, so the arrow keys reach the stage without the mouse; a clicked control
            also hands the keys back to it. */}
        <div className="stage-holder" id={STAGE_SURFACE_ID} ref={holder} tabIndex={0} role="group" aria-label="Stage surface" data-testid="stage">
          {sketch ? <StageSketch scene={sketch} /> : null}
        </div>
        {beside}
      </div>
    </section>
  );
}
