import { createServiceClient } from './service';

// The page's own client: the page's fetch, local storage and, inside the Shell, its bridge.
export const serviceClient = createServiceClient();

export const {
  getServiceStatus,
  getCompanionStatus,
  reportEditorSelection,
  getServiceSettings,
  putServiceSettings,
  connectAtem,
  getSwitcherState,
  listPresets,
  getPresetsSetAside,
  getPreset,
  createPreset,
  updatePreset,
  deletePreset,
  replaceAllPresets,
  capturePreset,
  recallPreset,
  getPresetMacro,
  storePresetMacro,
  listSwitcherMacros,
  getCompanionLan,
  putCompanionLan,
} = serviceClient;
