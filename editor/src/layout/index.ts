export * from './types';
export * from './units';
export * from './geometry';
export * from './records';
export * from './cropAspect';
export * from './grid';
