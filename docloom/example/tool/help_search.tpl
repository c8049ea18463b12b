<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>Search - Plotmark Help</title>
<link rel="stylesheet" href="help.css" />
</head>
<body class="search">
<nav class="navigation">
<div><a href="Document___.htm"><img src="icon/Document.gif" alt="" /> Document</a></div>
<div><a href="Data___.htm"><img src="icon/Data.gif" alt="" /> Data</a></div>
<div><a href="Charts___.htm"><img src="icon/Charts.gif" alt="" /> Charts</a></div>
<div><a href="Text___.htm"><img src="icon/Text.gif" alt="" /> Text</a></div>
<div class="index"><a href="index.htm">Index</a></div>
<div class="search"><a href="search.htm" class="current">Search</a></div>
</nav>
<main>
<h1>Plotmark Help: Search</h1>
<p><label for="searchBox">Find a page by its name, its keywords or a word of its description:</label></p>
<p class="searchBox">[searchBox]</p>
[searchResults]
</main>
</body>
</html>
