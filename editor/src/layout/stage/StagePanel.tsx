import { useCallback, useLayoutEffect, useRef, useState, type ReactNode } from 'react';
import { isSelected, selectBox, type EditorStore } from '../../state';
import type { FrameStore } from '../../state/frameState';
import { createStage, type StageController } from './controller';
import { CanvasActions } from './CanvasActions';
import { GridControls } from './GridControls';
import { installFocusReturn } from './focusReturn';
import { sourceLabel } from './labels';
import { stageScene, type Scene } from './scene';
import { StageSketch } from './StageSketch';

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

  // Built before the page is first painted, and box 1 selected there too: the first frame shows the
  // stage and box 1's panel at once, instead of a frame without them and a second render after it.
  useLayoutEffect(() => {
    const host = holder.current;
    if (!host) return;
    // A wrapper of this run's own, so that a quick rebuild never removes the next run's canvas.
    const wrapper = document.createElement('div');
    const element = document.createElement('canvas');
    wrapper.appendChild(element);
    host.appendChild(wrapper);
    const stage = createStage(element, store, {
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
    const fit = () => stage.setDisplayWidth(host.clientWidth);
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
    const onKey = (event: KeyboardEvent) => stage.handleKey(event);
    window.addEventListener('keydown', onKey);
    // The start state has box 1 selected already: selecting it again would change nothing but make
    // every view of the store render once more before the first paint.
    if (!isSelected(store.getState(), 0)) selectBox(store, 0);
    setSketch(null);
    onStage(stage);
    return () => {
      onStage(null);
      window.removeEventListener('keydown', onKey);
      window.removeEventListener('resize', fitSoon);
      observer.disconnect();
      cancelAnimationFrame(fitRequest);
      removeFocusReturn();
      wrapper.remove();
      void stage.dispose();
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
