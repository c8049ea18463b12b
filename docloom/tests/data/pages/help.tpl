<html>
<head><title>[title]</title><meta name="keywords" content="[keywords]"/></head>
<body class="[topicNameOf]">
<div><a href="Basics___.htm">Basics</a></div>
<div><a href="Extras___.htm">Extras</a></div>
<!-- moreInfoTable -->
<table><tr><td>[nameOf]</td><td>[usedIn]</td><td>[xmlReference]</td></tr></table>
<!-- /moreInfoTable -->
<h1>[title]</h1>
<p>Topic: [topicTitleOf]</p>
[description]
<pre>[sample]</pre>
[subnodes]
[unknown]
<hr/>
</body>
</html>
