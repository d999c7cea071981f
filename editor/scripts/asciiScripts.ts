import type { Plugin } from 'vite';

/**
 * `code` with every character outside ASCII written as a \u escape, which means the same in a
 * string, a template, a regular expression, a comment or a name.
 */
export function asciiOnly(code: string): string {
  return code.replace(/[\u0080-\uffff]/g, (c) => `\\u${c.charCodeAt(0).toString(16).padStart(4, '0')}`);
}

/**
 * Writes the page's scripts in ASCII alone: a script with a single other character is held by the
 * engine as two bytes a character, twice the memory, for the whole life of the page.
 */
export function asciiScripts(): Plugin {
  return {
    name: 'orvanta-ascii-scripts',
    apply: 'build',
    // After minifying, which would write the escapes back as the characters.
    generateBundle(_options, bundle) {
      for (const file of Object.values(bundle)) if (file.type === 'chunk') file.code = asciiOnly(file.code);
    },
  };
}
