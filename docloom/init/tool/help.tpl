<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>[title] - Ladle Help</title>
<!-- ifKeywords -->
<meta name="keywords" content="[keywords]" />
<!-- /ifKeywords -->
<link rel="stylesheet" href="help.css" />
</head>
<body class="topic-[topicNameOf]">
<nav class="navigation">
<div><a href="Recipe___.htm"><img src="icon/Recipe.gif" alt="" /> Recipe</a></div>
<div><a href="Steps___.htm"><img src="icon/Steps.gif" alt="" /> Steps</a></div>
<div class="index"><a href="index.htm">Index</a></div>
<div class="search"><a href="search.htm">Search</a></div>
</nav>
<main>
<h1>[title]</h1>
<!-- moreInfoTable -->
<table class="moreInfo">
<tr><th>Name</th><td>[nameOf]</td></tr>
<tr><th>Used in</th><td>[usedIn]</td></tr>
<tr><th>Kind</th><td>[xmlReference]</td></tr>
<tr><th>Topic</th><td><a href="[topicTitleOf]___.htm">[topicTitleOf]</a></td></tr>
</table>
<!-- /moreInfoTable -->
<!-- ifDescription -->
<div class="description">
[description]
</div>
<!-- /ifDescription -->
<!-- ifSample -->
<h2>Sample</h2>
<pre class="sample">[sample]</pre>
<!-- /ifSample -->
[subnodes]
<!-- ifContains -->
<p class="overviewList"><strong>Contains:</strong> [contains]</p>
<!-- /ifContains -->
<hr/>
<p class="footer">Ladle Help &middot; [topicTitleOf]</p>
</main>
</body>
</html>
