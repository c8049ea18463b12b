<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>[title] - Plotmark Help</title>
<meta name="keywords" content="[keywords]" />
<link rel="stylesheet" href="help.css" />
</head>
<body class="topic-[topicNameOf]">
<nav class="navigation">
<div><a href="Document___.htm"><img src="icon/Document.gif" alt="" /> Document</a></div>
<div><a href="Data___.htm"><img src="icon/Data.gif" alt="" /> Data</a></div>
<div><a href="Charts___.htm"><img src="icon/Charts.gif" alt="" /> Charts</a></div>
<div><a href="Text___.htm"><img src="icon/Text.gif" alt="" /> Text</a></div>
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
<div class="description">
[description]
</div>
<h2>Sample</h2>
<pre class="sample">[sample]</pre>
[subnodes]
<!-- ifContains --><p class="overviewList"><strong>Contains:</strong> [contains]</p><!-- /ifContains -->
<hr/>
<p class="footer">Plotmark Help &middot; [topicTitleOf]</p>
</main>
</body>
</html>
