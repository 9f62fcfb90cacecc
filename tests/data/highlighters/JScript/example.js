// JavaScript demo
/* block comment
   over two lines */
function sum(values) {
    var total = 0;
    for (var i = 0; i < values.length; i++)
        total += values[i] * 1.5;
    return total;
}
var text = 'single' + "double \"quoted\"";
document.write(sum([1, 2, 0x1F]) + text);
