import js from '@eslint/js';
import reactHooks from 'eslint-plugin-react-hooks';
import globals from 'globals';
import tseslint from 'typescript-eslint';

export default tseslint.config(
  { ignores: ['dist/', 'test-results/', 'playwright-report/'] },
  js.configs.recommended,
  tseslint.configs.recommendedTypeChecked,
  reactHooks.configs.flat.recommended,
  {
    languageOptions: {
      parserOptions: { projectService: true, tsconfigRootDir: import.meta.dirname },
      globals: { ...globals.browser, ...globals.node },
    },
    rules: {
      // Index reads carry `!` where the code knows the element is there, as if unchecked index access
      // were on; the rule would strip every one of those marks because the compiler does not ask.
      '@typescript-eslint/no-unnecessary-type-assertion': 'off',
      // Stores, contexts and props are closures without `this`, declared with method signatures; the
      // rule flags each one handed on as a callback. The two class methods taken apart (the canvas's
      // clearContext, the input's value setter) are called with their `this`.
      '@typescript-eslint/unbound-method': 'off',
      // The Shell's bridge rejects with the error text itself, a string, and what passes a rejection on
      // (the request gate, the fakes of the bridge) hands that string on unchanged.
      '@typescript-eslint/only-throw-error': 'off',
      '@typescript-eslint/prefer-promise-reject-errors': 'off',
      // As the compiler's unused-locals check: a leading underscore or a rest sibling marks a name as
      // left out on purpose.
      '@typescript-eslint/no-unused-vars': ['error', { argsIgnorePattern: '^_', varsIgnorePattern: '^_', ignoreRestSiblings: true }],
    },
  },
  {
    // Tests and benchmarks read JSON answers, page evaluations and fakes that stand in for async
    // interfaces: untyped values and async functions without an await are what they handle.
    files: ['tests/**', 'e2e/**', 'bench/**'],
    rules: {
      '@typescript-eslint/no-unsafe-argument': 'off',
      '@typescript-eslint/no-unsafe-assignment': 'off',
      '@typescript-eslint/no-unsafe-call': 'off',
      '@typescript-eslint/no-unsafe-member-access': 'off',
      '@typescript-eslint/no-unsafe-return': 'off',
      '@typescript-eslint/require-await': 'off',
    },
  },
  { files: ['**/*.js', '**/*.mjs'], extends: [tseslint.configs.disableTypeChecked] },
);
