<html><body>
<h2>Basics</h2>
[Basics]
<h2>Extras</h2>
[Extras]
<p>[basics] [Missing]</p>
</body></html>
