export * from './snapshot';
export * from './engine';
