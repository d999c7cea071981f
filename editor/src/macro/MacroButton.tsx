import { serviceIsDown } from '../client/serviceRecovery';
import type { FrameState } from '../state/frameState';
import { useStoreSelection } from '../state/useStore';
import { SERVICE_DOWN_REASON } from './macroActions';
import { openMacroDialog, type MacroContext } from './macroDialogState';

const selectServiceDown = (f: FrameState) => serviceIsDown(f.serviceRecovery);

/** In the active preset's bar: the preset's move as a switcher macro, saved or stored. */
export function MacroButton({ context }: { context: MacroContext }) {
  const serviceDown = useStoreSelection(context.frame, selectServiceDown, Object.is);
  return (
    <button
      type="button"
      title={serviceDown ? SERVICE_DOWN_REASON : "Make a switcher macro of this preset's move"}
      disabled={serviceDown}
      onClick={() => openMacroDialog(context)}
    >
      Macro…
    </button>
  );
}
