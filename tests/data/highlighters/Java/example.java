// Java demo
package demo;
/** a doc comment
    over two lines */
public class Counter {
    private long value = 0x1FL;
    public synchronized void add(int amount) {
        value += amount * 2.5f;
        System.out.println("value: " + value + '\n');
    }
}
