import type { EditorStore } from '../state';
import type { FrameStore } from './frameState';
import './connection-bar.css';

/** The show's connection settings above the stage. */
export function ConnectionBar(_props: { store: EditorStore; frame: FrameStore }) {
  return (
    <section className="connection-bar" aria-label="Connection">
      {/* The address field, Connect and the connection indicator come first. */}
      {/* The SuperSource engine switch follows them. */}
      {/* The animation rate closes the bar. */}
    </section>
  );
}
