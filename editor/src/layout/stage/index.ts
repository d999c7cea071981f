export * from './controller';
export * from './cropFromStage';
export * from './gridControls';
export * from './guides';
export * from './interaction';
export * from './keyboard';
export * from './labels';
export * from './outline';
