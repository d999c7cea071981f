export * from './store';
export * from './editorState';
export * from './editing';
export * from './cropAspect';
export * from './motion';
export * from './viewSettings';
export * from './notices';
