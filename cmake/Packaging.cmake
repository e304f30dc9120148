# Windows packaging rules are added with the Windows build recipe.
