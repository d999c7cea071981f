import './skip-links.css';

export interface SkipLink {
  label: string;
  /** Where the focus goes; null while that place is not on the page. */
  target(): HTMLElement | null;
}

/**
 * The first stops of the tab order, shown only while focused: they jump over the box editor's many
 * controls to the places an operator goes back to during a show.
 */
export function SkipLinks({ links }: { links: SkipLink[] }) {
  return (
    <nav className="skip-links" aria-label="Skip to">
      {links.map((link) => (
        <button key={link.label} type="button" className="skip-link" onClick={() => link.target()?.focus()}>
          {link.label}
        </button>
      ))}
    </nav>
  );
}
