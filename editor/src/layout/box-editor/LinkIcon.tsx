// Drawn rather than typed: the chain characters are missing from many system fonts, which then show
// an empty box. The button around the icon carries the name.
export function LinkIcon({ linked }: { linked: boolean }) {
  return (
    <svg
      className="link-icon"
      width="16"
      height="16"
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.6"
      strokeLinecap="round"
      aria-hidden="true"
      focusable="false"
      data-linked={linked ? 'true' : 'false'}
    >
      {linked ? (
        <>
          <path d="M6.5 9.5l3-3" />
          <path d="M7 4.5l1.2-1.2a2.5 2.5 0 0 1 3.5 3.5L10.5 8" />
          <path d="M9 11.5l-1.2 1.2a2.5 2.5 0 0 1-3.5-3.5L5.5 8" />
        </>
      ) : (
        <>
          <path d="M7 4.5l1.2-1.2a2.5 2.5 0 0 1 3.5 3.5L10.5 8" />
          <path d="M9 11.5l-1.2 1.2a2.5 2.5 0 0 1-3.5-3.5L5.5 8" />
          <path d="M3 3l1.5 1.5M13 13l-1.5-1.5M10.5 2.5v1.2M5.5 13.5v-1.2" />
        </>
      )}
    </svg>
  );
}
