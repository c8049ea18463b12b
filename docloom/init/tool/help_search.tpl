<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>Search - Ladle Help</title>
<link rel="stylesheet" href="help.css" />
</head>
<body class="search">
<nav class="navigation">
<div><a href="Recipe___.htm"><img src="icon/Recipe.gif" alt="" /> Recipe</a></div>
<div><a href="Steps___.htm"><img src="icon/Steps.gif" alt="" /> Steps</a></div>
<div class="index"><a href="index.htm">Index</a></div>
<div class="search"><a href="search.htm" class="current">Search</a></div>
</nav>
<main>
<h1>Ladle Help: Search</h1>
<p><label for="searchBox">Find a page by its name, its keywords or a word of its description:</label></p>
<p class="searchBox">[searchBox]</p>
[searchResults]
</main>
</body>
</html>
