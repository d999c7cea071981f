import type { EditorStore } from '../state';
import type { FrameStore } from './frameState';
import { EngineSwitch } from '../presets/EngineSwitch';
import './connection-bar.css';

/** The show's connection settings above the stage. */
export function ConnectionBar({ store, frame }: { store: EditorStore; frame: FrameStore }) {
  return (
    <section className="connection-bar" aria-label="Connection">
      {/* The address field, Connect and the connection indicator come first. */}
      <EngineSwitch store={store} frame={frame} />
      {/* The animation rate closes the bar. */}
    </section>
  );
}
