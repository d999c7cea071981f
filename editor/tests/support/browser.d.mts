export const BROWSER_NAMES: readonly string[];
export function browserOnPath(pathVariable?: string): string;
export function runningAsRoot(): boolean;
export function browserLaunchOptions(pathVariable?: string): { executablePath: string; chromiumSandbox: boolean };
