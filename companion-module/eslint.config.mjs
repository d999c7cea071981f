import { generateEslintConfig } from '@companion-module/tools/eslint/config.mjs'

const baseConfig = await generateEslintConfig({
	enableTypescript: true,
})

export default [
	...baseConfig,
	{
		// The tests borrow the Editor's test support, plain JavaScript with its types beside it
		// (`motionFixture.mjs` and `motionFixture.d.mts`); the plugin looks for a `.mts` source
		// instead. The compiler checks these imports.
		files: ['tests/**'],
		rules: {
			'n/no-missing-import': 'off',
		},
	},
]
