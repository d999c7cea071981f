export * from './names';
export * from './state';
export * from './easing';
export * from './offStage';
export * from './record';
export * from './timing';
