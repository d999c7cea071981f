export * from './bridge';
export * from './records';
export * from './summaries';
export * from './uuid';
export * from './offlineStore';
export * from './gate';
export * from './service';
export * from './defaultClient';
