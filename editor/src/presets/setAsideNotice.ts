import type { PresetsSetAside } from '../client/records';

/** What the operator is told when the service's start could not read all of its library. */
export function setAsideNotice(told: PresetsSetAside): string {
  if (told.presets === null) {
    const where = told.path === null ? 'could not be moved aside' : `was set aside in ${told.path}`;
    return `The preset library could not be read (${told.reason}) and ${where}; the library starts empty.`;
  }
  const count = told.presets === 1 ? '1 preset' : `${told.presets} presets`;
  const verb = told.presets === 1 ? 'was' : 'were';
  const where = told.path === null ? `${verb} left in the library file, which could not be changed` : `${verb} set aside in ${told.path}`;
  return `${count} could not be read and ${where}; the rest of the library loaded.`;
}
