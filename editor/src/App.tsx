import { useEffect, useState } from 'react';
import { bridgeErrorText, shellBridge } from './client/bridge';

type VersionState =
  | { kind: 'outside' }
  | { kind: 'asking' }
  | { kind: 'known'; version: string }
  | { kind: 'failed'; message: string };

// A placeholder page until the Editor's frame arrives: it only proves that the page runs and,
// inside the Shell, that the bridge answers.
export function App() {
  const [version, setVersion] = useState<VersionState>(() =>
    shellBridge() ? { kind: 'asking' } : { kind: 'outside' },
  );

  useEffect(() => {
    const bridge = shellBridge();
    if (!bridge) return;
    let active = true;
    bridge.invoke('get_app_version').then(
      (answer) => active && setVersion({ kind: 'known', version: String(answer) }),
      (reason: unknown) => active && setVersion({ kind: 'failed', message: bridgeErrorText(reason) }),
    );
    return () => {
      active = false;
    };
  }, []);

  return (
    <main>
      <h1>Orvanta</h1>
      <p aria-label="Application version">{versionText(version)}</p>
    </main>
  );
}

function versionText(state: VersionState): string {
  switch (state.kind) {
    case 'outside':
      return 'Running outside the Orvanta app';
    case 'asking':
      return 'Version …';
    case 'known':
      return `Version ${state.version}`;
    case 'failed':
      return `Could not read the version: ${state.message}`;
  }
}
