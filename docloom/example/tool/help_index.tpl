<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8" />
<title>Index - Plotmark Help</title>
<link rel="stylesheet" href="help.css" />
</head>
<body class="index">
<nav class="navigation">
<div><a href="Document___.htm"><img src="icon/Document.gif" alt="" /> Document</a></div>
<div><a href="Data___.htm"><img src="icon/Data.gif" alt="" /> Data</a></div>
<div><a href="Charts___.htm"><img src="icon/Charts.gif" alt="" /> Charts</a></div>
<div><a href="Text___.htm"><img src="icon/Text.gif" alt="" /> Text</a></div>
<div class="index"><a href="index.htm" class="current">Index</a></div>
<div class="search"><a href="search.htm">Search</a></div>
</nav>
<main>
<h1>Plotmark Help: Index</h1>
<p>Every element of Plotmark with its attributes and their values. Default values are marked.</p>
<h2><a href="Document___.htm"><img src="icon/Document.gif" alt="" /> Document</a></h2>
[Document]
<h2><a href="Data___.htm"><img src="icon/Data.gif" alt="" /> Data</a></h2>
[Data]
<h2><a href="Charts___.htm"><img src="icon/Charts.gif" alt="" /> Charts</a></h2>
[Charts]
<h2><a href="Text___.htm"><img src="icon/Text.gif" alt="" /> Text</a></h2>
[Text]
</main>
</body>
</html>
