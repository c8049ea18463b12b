<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>Index - Ladle Help</title>
<link rel="stylesheet" href="help.css" />
</head>
<body class="index">
<nav class="navigation">
<div><a href="Recipe___.htm"><img src="icon/Recipe.gif" alt="" /> Recipe</a></div>
<div><a href="Steps___.htm"><img src="icon/Steps.gif" alt="" /> Steps</a></div>
<div class="index"><a href="index.htm" class="current">Index</a></div>
<div class="search"><a href="search.htm">Search</a></div>
</nav>
<main>
<h1>Ladle Help: Index</h1>
<p>Every element of Ladle with its attributes and their values. Default values are marked.</p>
<h2><a href="Recipe___.htm"><img src="icon/Recipe.gif" alt="" /> Recipe</a></h2>
[Recipe]
<h2><a href="Steps___.htm"><img src="icon/Steps.gif" alt="" /> Steps</a></h2>
[Steps]
</main>
</body>
</html>
