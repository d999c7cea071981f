export * from './canonicalJson';
export * from './show';
export * from './presetFile';
