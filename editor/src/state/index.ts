export * from './store';
export * from './editorState';
export * from './editing';
